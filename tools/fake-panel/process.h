#pragma once

#include <string>
#include <vector>

// Runs a helper program (ffmpeg, ffprobe, convert) to completion, without a shell. Children still
// running when the panel stops are killed, so SIGTERM never waits for a long encode.
class Process
{
public:
    // Answers the exit status (-1 when it could not start). stdout goes to outputFile (or nowhere),
    // stderr to errorFile (or nowhere).
    static int run(const std::vector<std::string>& args, const std::string& outputFile = {},
                   const std::string& errorFile = {});
    static void killAll();
    static bool found(const std::string& program);
};
