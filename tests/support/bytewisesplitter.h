#pragma once

#include <string>
#include <string_view>
#include <vector>

// The JSON element splitting rules applied one byte at a time, as plainly as they can be written:
// the block-wise JsonElementSplitter must cut every input, valid JSON or not, exactly like this, at
// any cut of the input. Shared by the splitter's unit test and its fuzz entry (no test framework here).
struct BytewiseSplitter
{
    bool started = false, topLevelObject = false, awaitingKey = false, inElement = false, inString = false,
         escaped = false;
    int depth = 0;
    std::string buffer;

    std::vector<std::string> add(std::string_view chunk)
    {
        std::vector<std::string> out;
        for (const char c : chunk) {
            if (!started) {
                if (c == '[' || c == '{') {
                    started = true;
                    topLevelObject = awaitingKey = c == '{';
                }
            } else if (inElement) {
                buffer += c;
                if (inString) {
                    if (escaped)
                        escaped = false;
                    else if (c == '\\')
                        escaped = true;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    inElement = false;
                    awaitingKey = topLevelObject;
                    out.push_back(buffer);
                    buffer.clear();
                }
            } else if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (!topLevelObject || !awaitingKey) {
                // Scalar texts between elements: their brackets are not structure either.
                if (c == '{' || c == '[') {
                    inElement = true;
                    depth = 1;
                    buffer = c;
                } else if (c == '"') {
                    inString = true;
                } else if (topLevelObject && c == ',') {
                    awaitingKey = true;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == ':') {
                awaitingKey = false;
            }
        }
        return out;
    }
};
