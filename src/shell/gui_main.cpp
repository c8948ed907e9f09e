#include "shell/gui_main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "dialogs/dialog_hooks.h"
#include "dialogs/gui_ui.h"
#include "document/preferences.h"
#include "platform/export_devices.h"
#include "platform/printer_port.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_ports.h"
#include "platform/qt_settings.h"
#include "platform/reference_context.h"
#include "platform/single_instance.h"
#include "render/font_table.h"
#include "shell/frame_window.h"
#include "shell/startup.h"
#include "shell/welcome.h"

namespace q {

int RunGui(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorrel");

  // 1-2. The command line, the program directory and the hand-over file.
  ShellState& s = shellState();
  SetCommandLine(s, argc >= 2 ? std::string(argv[1]) : std::string());
  SetProgramDirectory(s, ProgramDirectoryPath().toLocal8Bit().toStdString());
  WriteHandOverFile(s.handOverFile, s.commandFile);

  // 3-4. One copy per user: a later start hands its file over and ends.
  SingleInstance instance(QString::fromLocal8Bit(s.programDirectory.c_str()));
  SingleInstance::Role role = instance.start(QString::fromLocal8Bit(s.commandPath.c_str()));
  if (role == SingleInstance::Role::HandedOver) return 0;

  // 5. The first copy (or one whose first copy does not answer).
  QtSettings iniSettings;
  GuiUi guiUi;
  QtPrinterPort printers;
  setSettings(&iniSettings);
  setUi(&guiUi);
  setPrinterPort(&printers);
  InstallReferenceContextFactory();
  InstallQtExportDevices();
  InstallQtClipboard();
  InstallDialogHooks();
  QtFontCatalog catalog;
  BuildFontTable(catalog);
  const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  LoadPreferences(prefs(), s.programDirectory, shift);
  QDir().mkpath(QString::fromLocal8Bit(s.chartsDirectory.c_str()));

  // Started without a file: the welcome picture first, then the frame asks for one.
  if (!s.hasCommandLine) ShowWelcome();

  int status = 0;
  {
    FrameWindow frame;
    QObject::connect(&instance, &SingleInstance::requestReceived, &frame,
                     &FrameWindow::queueRequest);
    frame.showMaximized();
    status = app.exec();
  }

  // Shut-down.
  SavePreferences(prefs(), s.programDirectory);
  ClearFontTable();
  ClearFontSubstitutions();
  setPrinterPort(nullptr);
  setUi(nullptr);
  setSettings(nullptr);
  instance.release();
  return status;
}

}  // namespace q
