/*
 * Builds a dialog from a picture, a text and an OK button stacked in one layout, and shows it
 * centred on the primary screen. ShowAbout creates it on the stack, sizes and places it, then
 * blocks in exec until it closes.
 */
#include "shell/about.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/welcome.h"

namespace q {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("about");
  setWindowTitle(tr("About Quorrel"));
  auto* layout = new QVBoxLayout(this);
  // The dialog is the parent of its widgets and deletes them with itself.
  auto* picture = new QLabel(this);
  QPixmap pm = WelcomePicture().scaledToWidth(320, Qt::SmoothTransformation);
  picture->setPixmap(pm);
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  auto* text = new QLabel(tr("Quorrel: family tree and timeline charts from the people\n"
                             "your family-tree program hands over."),
                          this);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // Qt scales the box for the screen's resolution; it keeps its natural size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAbout(QWidget* owner) {
  AboutBox box(owner);
  // Sizing comes first, because centring works from the box's size.
  box.adjustSize();
  // Without a primary screen the box is still shown, just not moved.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = box.frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    box.move(r.topLeft());
  }
  box.exec();
}

}  // namespace q
