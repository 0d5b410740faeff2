#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line: run (with the addresses to open), print its
// help or version, or refuse an option it does not know. Addresses come back as URLs; a local path
// is made absolute against the folder the program was started in.
struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Error
    };

    Action action = Action::Run;
    // The help or version text, or the complaint for Error.
    QString text;
    QStringList addresses;

    // `arguments` starts with the program's name, as QCoreApplication::arguments() does.
    static CommandLine parse(const QStringList& arguments, const QString& workingFolder);
    // The arguments less the options Qt's application object takes for itself (-platform X,
    // -style X, -reverse, ...), so the command line can be judged before that object exists.
    static QStringList withoutToolkitOptions(const QStringList& arguments);
    // A typed address or path as a URL string: one with a scheme stays as it is, anything else is
    // a file path taken relative to `workingFolder`.
    static QString addressOf(const QString& argument, const QString& workingFolder);
};
