#pragma once
// The system's own exception: message plus the source file and line that raised it.
// Thread: any.
#include <exception>
#include <string>

namespace Velquin {

class CException : public std::exception
{
public:
    CException(const std::string& message, const char* file, int line)
        : mText(message + "(" + (file ? file : "") + ":" + std::to_string(line) + ")")
    {
    }
    ~CException() override = default;
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

} // namespace Velquin

// Throws a CException carrying the current file and line.
#define VTHROW(message) throw ::Velquin::CException((message), __FILE__, __LINE__)
