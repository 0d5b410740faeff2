/*
 * Copies the registry's entries into maps once, at construction, so an entry registered later is
 * missing from a model that already exists.
 */
#include "licencesmodel.h"

#include "appversion.h"
#include "core/licences.h"

using namespace Qt::StringLiterals;

LicencesModel::LicencesModel(QObject* parent) : QObject(parent)
{
    for (const LicenceEntry& entry : LicenceRegistry::instance().entries())
        m_entries.append(QVariantMap{{u"label"_s, entry.packageLabel}, {u"text"_s, entry.text}});
}

QString LicencesModel::versionText() const
{
    return appVersionText.toString();
}
