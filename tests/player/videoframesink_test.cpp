#include "player/videoframesink.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Replays a sequence of events ('r' a frame requested, 'd' the item drew, 's' the window's frame
// went to the screen, 'x' the item went away) and counts the redraws asked for.
int redrawsFor(const std::string& events)
{
    int redraws = 0;
    VideoFrameSink sink([&redraws] { ++redraws; });
    for (char event : events) {
        switch (event) {
        case 'r': sink.requestFrame(); break;
        case 'd': sink.drawn(); break;
        case 's': sink.shown(); break;
        case 'x': sink.detach(); break;
        }
    }
    return redraws;
}

} // namespace

TEST(VideoFrameSink, AsksForOneRedrawAtATimeAndKeepsWhatCameMeanwhile)
{
    struct Case
    {
        const char* name;
        const char* events;
        int redraws;
    };
    const Case cases[] = {
        {"one frame", "rds", 1},
        {"frames one after the other", "rdsrdsrds", 3},
        {"frames while one is on its way make one more redraw", "rrrdsds", 2},
        {"a frame that came while the last was drawn", "rdrsds", 2},
        {"a swap of a frame the item was not part of does not end the wait", "rsrs", 1},
        {"nothing asked, nothing drawn", "dsds", 0},
        {"nothing after the item went away", "rxrds", 1},
        {"a pending frame is not asked for after the item went away", "rrxds", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redrawsFor(c.events), c.redraws) << c.name;
}
