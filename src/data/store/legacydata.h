#pragma once

#include <QString>

// Brings over the folder the program kept under its previous name ("Ondril"), once: when the store
// folder is missing or empty and the old one holds something. Never fails towards the caller.
namespace LegacyData {

void adopt(const QString& storeDirectory, const QString& legacyDirectory);

} // namespace LegacyData
