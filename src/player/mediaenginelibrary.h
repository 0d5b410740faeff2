#pragma once

#include <QString>

// Start-up check of the media engine library: it must be loadable and speak the client API this
// program was built against. Called once before any player exists.
bool initializeMediaEngineLibrary(QString* error = nullptr);
