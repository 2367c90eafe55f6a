// The program's folders: where settings live and how folders are made.
#pragma once

#include <QString>

namespace qv {

class IMessageBoxes;

inline constexpr char16_t kCompanyFolder[] = u"Kemvo";
inline constexpr char16_t kProgramFolderStem[] = u"Quorvantil";
inline constexpr char16_t kProgramNumber[] = u"02";
inline constexpr char16_t kBitness[] = u"32 bit";
inline constexpr char16_t kDefaultConfigName[] = u"Quorvantil.cfg";

// Creates the folder with its missing parents. False when the trimmed path is
// empty, the folder already exists, or creation failed (then an error box).
bool MakeDirectory(const QString& path, IMessageBoxes& msg);

// The settings folder below the user's configuration folder: <base>/Kemvo/Quorvantil2.
QString RoamingDirFor(const QString& base);

// The subfolder of configurations: <roaming>/cfg32.
QString ConfigDirFor(const QString& roamingDir);

// The default configuration file: <roaming>/cfg32/Quorvantil.cfg.
QString DefaultConfigFileFor(const QString& roamingDir);

}  // namespace qv
