#pragma once
// Reads a FIFO on a thread of its own until its writer closes it. Opened before the writer comes, so that
// a writer that refuses a FIFO without a reader finds one. Thread: the test's.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <string>

namespace Velquin::Testing {

class FifoReader
{
public:
    explicit FifoReader(const std::string& path)
        : mFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        mText = std::async(std::launch::async, [fd = mFd] {
            std::string text;
            char buffer[4096];
            for (;;)
            {
                pollfd wait{fd, POLLIN, 0};
                // Neither data nor a hang-up is reported before a writer has come.
                if (::poll(&wait, 1, 10000) <= 0)
                    break;
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
            return text;
        });
    }
    ~FifoReader()
    {
        if (mText.valid())
            mText.wait();
        ::close(mFd);
    }
    bool Opened() const { return mFd >= 0; }
    std::string Text() { return mText.get(); }

private:
    int mFd;
    std::future<std::string> mText;
};

} // namespace Velquin::Testing
