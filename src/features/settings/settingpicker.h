#pragma once

#include "data/models/appsettings.h"
#include "l10n/applocale.h"
#include "pickeroption.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What each settings picker offers and what a choice changes: the picker's inputs in the
// interface language, the value a ChoiceTile shows, and the settings after a choice. Pure.
namespace SettingPicker {
Q_NAMESPACE
QML_ELEMENT

enum class Setting
{
    InterfaceLanguage,
    Theme,
    AudioLanguage,
    SubtitleLanguage,
    SubtitleSize,
    SubtitleBackground,
    Decoding,
    Refresh
};
Q_ENUM_NS(Setting)

QList<PickerOption> options(Setting setting, const AppLocale& locale);
// The value the settings hold for the picker ("" for none chosen).
QString currentValue(Setting setting, const AppSettings& settings);
// The chosen option's label as the tile shows it.
QString shownValue(Setting setting, const AppSettings& settings, const AppLocale& locale);
// What PickerModel::load takes: title, current, options, and for the language pickers the
// search hint and the no-match text.
QVariantMap inputs(Setting setting, const AppSettings& settings, const AppLocale& locale);
// The settings with the chosen value; an empty value clears an optional choice, and a value the
// picker never offers changes nothing.
AppSettings apply(Setting setting, const AppSettings& settings, const QString& value);

} // namespace SettingPicker
