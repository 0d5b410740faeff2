#pragma once

#include "desktop/addressopener.h"
#include "desktop/mprisservice.h"
#include "desktop/playertracker.h"
#include "desktop/windowgeometry.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

class QQmlEngine;
class Session;
class SingleInstance;

// What ties the main window to the desktop: its remembered geometry, the addresses it is asked to
// open (command line, a second start, the media controls), raising it, and the MPRIS service that
// follows its player. Made once the window exists; lives as long as it. Event-loop thread only.
class DesktopIntegration : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString geometryFile; // empty: the default place
        bool mpris = true;
    };

    DesktopIntegration(QQmlEngine* engine, QQuickWindow* window, Session* session, Options options,
                       QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Answers a later start: raises the window and opens its addresses.
    void listenTo(SingleInstance& instance);
    void open(const QStringList& addresses) { m_opener.open(addresses); }

    // Shows the window un-minimised and asks for the keyboard.
    static void raise(QWindow* window);

    AddressOpener& opener() { return m_opener; }
    PlayerTracker& tracker() { return m_tracker; }
    MprisService* mpris() const { return m_mpris.get(); }

private:
    QPointer<QQuickWindow> m_window;
    WindowGeometry m_geometry;
    AddressOpener m_opener;
    PlayerTracker m_tracker;
    std::unique_ptr<MprisService> m_mpris;
};
