/*
 * Builds the settings paths from a base folder and the constants of Folders.h, and creates
 * folders.
 */
#include "app/core/Folders.h"

#include "app/core/Platform.h"
#include "app/core/StrFun.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

bool MakeDirectory(const QString& path, IMessageBoxes& msg) {
  if (path.trimmed().isEmpty()) return false;
  // An existing folder gives false without a message, just like an empty path.
  if (QFileInfo(path).isDir()) return false;
  if (QDir().mkpath(path)) return true;
  msg.Error(QStringLiteral("Errore di sistema: Impossibile creare la cartella [") + path + u']');
  return false;
}

QString RoamingDirFor(const QString& base) {
  return Slash(base) + QString::fromUtf16(kCompanyFolder) + u'/' + QString::fromUtf16(kProgramFolderStem) +
         NoZero(QString::fromUtf16(kProgramNumber));
}

QString ConfigDirFor(const QString& roamingDir) {
  // left(2) keeps "32" of "32 bit".
  return Slash(roamingDir) + QStringLiteral("cfg") + QString::fromUtf16(kBitness).left(2);
}

QString DefaultConfigFileFor(const QString& roamingDir) {
  return Slash(ConfigDirFor(roamingDir)) + QString::fromUtf16(kDefaultConfigName);
}

}  // namespace qv
