#pragma once
// The report's output: each line reaches stdout in one write. The plug-in logs to stdout from its own
// threads, and a report line written piece by piece could be split by one of its log lines.
// Thread: the host's main thread.
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace Velquin {
namespace Tools {

class WholeLineBuffer : public std::streambuf
{
public:
    ~WholeLineBuffer() override { Emit(); }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        mLine.push_back(traits_type::to_char_type(c));
        if (c == '\n')
            Emit();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            overflow(traits_type::to_int_type(text[i]));
        return count;
    }
    int sync() override
    {
        Emit();
        return std::fflush(stdout) == 0 ? 0 : -1;
    }

private:
    void Emit()
    {
        if (mLine.empty())
            return;
        std::fwrite(mLine.data(), 1, mLine.size(), stdout);
        mLine.clear();
    }

    std::string mLine;
};

inline std::ostream& ReportOut()
{
    static WholeLineBuffer buffer;
    static std::ostream out(&buffer);
    return out;
}

} // namespace Tools
} // namespace Velquin
