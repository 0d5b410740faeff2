#include "app/errorhandlers.h"
#include "app/fullscreen.h"
#include "app/ondrilapplication.h"
#include "core/licences.h"
#include "core/log.h"
#include "core/zone.h"
#include "player/mediaenginelibrary.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // The video item draws with OpenGL; this must be chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    try {
        OndrilApplication app(argc, argv);
        app.setApplicationName(u"Talvero Ondril"_s);
        app.setOrganizationName(u"Talvero"_s);
        app.setApplicationVersion(QStringLiteral(ONDRIL_VERSION));

        initializeMediaEngineLibrary();
        Fullscreen::instance().ensureInitialized();
        installErrorHandlers();
        registerNativeLicenses();

        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        routeQmlWarningsToLog(engine);
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* root, const QUrl&) {
            Fullscreen::instance().attachWindow(qobject_cast<QWindow*>(root));
        });
        engine.load(QUrl(u"qrc:/Ondril/App/Main.qml"_s));
        if (engine.rootObjects().isEmpty()) {
            log().error(u"qt"_s, u"the main window could not be created"_s);
            return 1;
        }
        return app.exec();
    } catch (...) {
        logZoneError(std::current_exception());
        return 1;
    }
}
