/*
 * Builds the window's desktop services and wires them together. A later start arrives through
 * `listenTo` and an MPRIS client's address through a hook, and both end in the same AddressOpener.
 * The player tracker tells the MPRIS service which player screen to follow. The MPRIS part is
 * optional: when it is switched off, not expected or fails to start, `m_mpris` stays null and the
 * rest works on.
 */
#include "desktop/desktopintegration.h"

#include "desktop/singleinstance.h"
#include "features/player/playerscreenmodel.h"
#include "state/session.h"
#include "ui/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

Navigator* navigatorOf(QQmlEngine* engine)
{
    return engine ? engine->singletonInstance<Navigator*>(qmlTypeId("Ondril.Ui", 1, 0, "Navigator"))
                  : nullptr;
}

} // namespace

DesktopIntegration::DesktopIntegration(QQmlEngine* engine, QQuickWindow* window, Session* session,
                                       Options options, QObject* parent)
    : QObject(parent), m_window(window), m_geometry(options.geometryFile), m_opener(engine, window, session),
      m_tracker(navigatorOf(engine), window)
{
    m_geometry.attach(window);
    if (!options.mpris || !MprisService::sessionBusExpected())
        return;
    // Held weakly because the hook below outlives this constructor and may run after the navigator
    // is gone.
    QPointer<Navigator> navigator = navigatorOf(engine);
    MprisService::Hooks hooks{
        .raise = [this] { raise(m_window); },
        // Leaves the player page as its own back button does.
        .stop =
            [navigator](PlayerScreenModel* player) {
                if (navigator && navigator->depth() > 0)
                    navigator->back();
                // Covers the case where there was no page to go back from.
                if (player)
                    player->close();
            },
        .openUri = [this](const QString& uri) { m_opener.open({uri}); },
    };
    // The hooks use `this` and `m_opener`; `m_mpris` is declared last and so is destroyed before
    // them.
    m_mpris = std::make_unique<MprisService>(QDBusConnection::sessionBus(), std::move(hooks));
    if (!m_mpris->start()) {
        m_mpris.reset();
        return;
    }
    connect(&m_tracker, &PlayerTracker::currentChanged, m_mpris.get(), &MprisService::setPlayer);
}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::listenTo(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::activated, this, [this](const QStringList& addresses) {
        raise(m_window);
        m_opener.open(addresses);
    });
}

void DesktopIntegration::raise(QWindow* window)
{
    if (!window)
        return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
