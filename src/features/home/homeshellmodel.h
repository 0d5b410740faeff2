#pragma once

#include "state/session.h"
#include "ui/dialogrequest.h"
#include "ui/qmltask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <array>

// The home shell's state: which of the five sections the playlist shows, the selected one, the
// ones already built (kept so each keeps its state), the back rule and the PIN in front of a
// locked Settings. Lives as long as the shell; a new connection makes a new shell.
class HomeShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The shell's PinDialog, asked when Settings are locked.
    Q_PROPERTY(DialogRequest* pinDialog MEMBER m_pinDialog NOTIFY pinDialogChanged)
    // Connected with a catalog; until then the shell shows a progress ring.
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    // The visible sections, in order, each { index, textKey, icon, selectedIcon }.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)
    Q_PROPERTY(QList<int> shown READ shown NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // Where the selected section sits in the bar or rail.
    Q_PROPERTY(int selectedPosition READ selectedPosition NOTIFY changed)
    Q_PROPERTY(QList<int> built READ built NOTIFY changed)
    // The active playlist's name; empty without one (the screen then says "Playlist").
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY changed)
    // The window width decides the frame: a bottom bar, a narrow rail or an extended rail.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY frameChanged)
    Q_PROPERTY(Frame frame READ frame NOTIFY frameChanged)

public:
    enum Section { Home, LiveTv, Movies, Series, Settings };
    Q_ENUM(Section)
    enum class Frame { Bar, NarrowRail, ExtendedRail };
    Q_ENUM(Frame)
    static constexpr int sectionCount = 5;

    struct Destination
    {
        const char* textKey;
        const char* icon;
        const char* selectedIcon;
    };
    static const std::array<Destination, sectionCount>& destinationTable();

    explicit HomeShellModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);

    bool isReady() const;
    QList<int> shown() const;
    QVariantList destinations() const;
    // { index, textKey, icon, selectedIcon } of a section.
    Q_INVOKABLE QVariantMap destinationOf(int index) const;
    int selectedIndex() const { return m_selected; }
    int selectedPosition() const { return int(shown().indexOf(m_selected)); }
    QList<int> built() const;
    Q_INVOKABLE bool isBuilt(int index) const { return m_built.contains(index); }
    QString playlistName() const;
    double width() const { return m_width; }
    void setWidth(double width);
    Frame frame() const;

    // Settings may first ask for the PIN; a refusal keeps the current section.
    QCoro::Task<void> selectAsync(int index);
    Q_INVOKABLE QCoro::QmlTask select(int index) { return qmlTask(selectAsync(index)); }
    // The section at that position of the bar or rail.
    Q_INVOKABLE QCoro::QmlTask selectAt(int position);
    // A back request on the shell: true when the shell took it (another section goes back to
    // Home), false on Home, where it passes on.
    Q_INVOKABLE bool back();

Q_SIGNALS:
    void sessionChanged();
    void pinDialogChanged();
    void changed();
    void frameChanged();

private:
    // The shell is rebuilt from the session: a selection the playlist no longer shows is Home.
    void follow();

    QPointer<Session> m_session;
    QPointer<DialogRequest> m_pinDialog;
    double m_width = 0;
    int m_selected = Home;
    QSet<int> m_built{Home};
};
