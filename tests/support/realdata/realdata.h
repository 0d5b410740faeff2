#pragma once

#include <QString>

// The folder of real-world answers, playlists and guides collected from public sources. It is not part
// of the repository: ONDRIL_REALDATA names it, otherwise it is ../shared/realdata beside the checkout.
// Tests that read it skip when it is absent, so a clone on its own passes.
class RealData
{
public:
    static QString folder();
    // A file or folder inside it, `relative` written with forward slashes.
    static QString path(const QString& relative);
    static bool present();
};

// Skips the calling test, naming the folder it looked for, when the real data is absent.
#define ONDRIL_SKIP_WITHOUT_REALDATA()                                                                    \
    do {                                                                                                  \
        if (!RealData::present())                                                                         \
            GTEST_SKIP() << "no real data in " << RealData::folder().toStdString()                        \
                         << " (set ONDRIL_REALDATA to the folder)";                                       \
    } while (false)
