/*
 * Answers font questions through Qt's font database and keeps INI entries through QSettings. A
 * settings call builds its own QSettings object on a file in the user's configuration folder, so
 * calls share no state here, and a write is flushed when that object goes out of scope. Section
 * and key are joined with a slash, which is how QSettings addresses an entry inside an INI group.
 */
#include "platform/qt_ports.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

namespace q {
namespace {

QString iniPath(std::string_view file) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return dir + "/" + QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

QString qstr(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

std::vector<std::string> QtFontCatalog::families() {
  std::vector<std::string> out;
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::isScalable(f) && !QFontDatabase::isPrivateFamily(f))
      out.push_back(f.toStdString());
  return out;
}

std::string QtFontCatalog::substituteFor(std::string_view windowsName) {
  QString name = qstr(windowsName);
  if (name == "Helv" || name == "MS Sans Serif")
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
  // fontconfig's choice for the name; a metric twin (Liberation) when one
  // is installed.
  QFont font(name);
  font.setStyleStrategy(QFont::PreferMatch);
  QString family = QFontInfo(font).family();
  // An empty result means the name resolved to itself and needs no substitute: "arial" resolved to
  // "Arial" gives an empty string, while "Arial" resolved to "Liberation Sans" gives that name.
  if (family.compare(name, Qt::CaseInsensitive) == 0) return {};
  return family.toStdString();
}

std::string QtFontCatalog::defaultSans() {
  QFont f;
  f.setStyleHint(QFont::SansSerif);
  return QFontInfo(f).family().toStdString();
}

std::string QtSettings::readString(std::string_view file, std::string_view section,
                                   std::string_view key, std::string_view fallback) {
  QSettings s(iniPath(file), QSettings::IniFormat);
  QVariant v = s.value(qstr(section) + "/" + qstr(key));
  // The fallback is for a missing key only; a key stored with an empty value gives an empty
  // string.
  return v.isValid() ? v.toString().toStdString() : std::string(fallback);
}

int QtSettings::readInt(std::string_view file, std::string_view section, std::string_view key,
                        int fallback) {
  QSettings s(iniPath(file), QSettings::IniFormat);
  bool ok = false;
  // A missing key and text that is no whole number both leave ok false, so "12" gives 12 but
  // "12pt" gives the fallback.
  int v = s.value(qstr(section) + "/" + qstr(key)).toInt(&ok);
  return ok ? v : fallback;
}

void QtSettings::writeString(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view value) {
  QSettings s(iniPath(file), QSettings::IniFormat);
  s.setValue(qstr(section) + "/" + qstr(key), qstr(value));
}

}  // namespace q
