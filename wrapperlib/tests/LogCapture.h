#pragma once
// The shared log capture, with the channels the parameter classes log on turned on.
#include "basictools/tests/LogCapture.h"

#include <string>

class LogCapture : public Velquin::Testing::LogCapture
{
public:
    LogCapture()
        : Velquin::Testing::LogCapture("internal debug\nparameters debug\nmidi debug\ndescription debug\n")
    {
    }
    // Every line, for failure messages.
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }
};
