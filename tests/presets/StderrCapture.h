#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

// What is written to stderr meanwhile, through a pipe: the size limit would cut a file.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (pipe (ends) != 0)
            std::abort();
        saved = dup (STDERR_FILENO);
        dup2 (ends[1], STDERR_FILENO);
        close (ends[1]);
    }

    ~StderrCapture() { close (ends[0]); }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

    // Ends the capture; the writers' messages are far below the pipe's buffer.
    std::string take()
    {
        std::cerr.flush();
        dup2 (saved, STDERR_FILENO);
        close (saved);
        std::string text;
        char buffer[4096];
        for (ssize_t count; (count = read (ends[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, static_cast<size_t> (count));
        return text;
    }

private:
    int ends[2] {};
    int saved = -1;
};
