#pragma once

#include <QString>

namespace quintor {

// The data store path, where projects live: `--data DIR`, else $QUINTOR_DATA_HOME, else
// the directory the user chose ("Settings" / "Data Directory"), else the documents folder + "Quintor Projects/".
// Always ends with a separator.
QString dataStorePath();
void setDataStoreOverride(const QString &dir);

} // namespace quintor
