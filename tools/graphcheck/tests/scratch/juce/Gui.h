/*
 * Declares GuiValue, which audio/Meter.cpp calls through this header.
 */
#pragma once
int GuiValue();
