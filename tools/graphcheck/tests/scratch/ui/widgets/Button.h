/*
 * Declares ButtonValue, which ui/BuilderFactory.cpp calls through this header.
 */
#pragma once
int ButtonValue();
