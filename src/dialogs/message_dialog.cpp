/*
 * Builds an alert from a MessageSpec and runs it until a button or Esc ends it. A button's
 * identifier is its index in buttons_, part of its object name and the result of run(). The
 * constructor also picks escapeId_, which reject() uses to give Esc the meaning of an existing
 * button.
 */
#include "dialogs/message_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ansi_text.h"
#include "textctl/styled_static.h"

namespace q {
namespace {

// An unknown letter gives a null icon. The picture label then stays empty but keeps its fixed
// size, so the text does not shift.
QIcon iconFor(char kind, const QStyle* style) {
  switch (kind) {
    case 'I': return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 'Q': return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 'S': return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return {};
  }
}

}  // namespace

QString MessageQString(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == '\r') {
      out += QChar('\n');
      // Skips the second half of a "\r\n" pair, which would otherwise add another break:
      // "a\r\nb\rc" becomes three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += QChar(Cp1252ToUnicode(b));
    }
  }
  return out;
}

MessageDialog::MessageDialog(const MessageSpec& m, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Message"));
  setModal(true);
  setObjectName(m.saveDialog ? QStringLiteral("messageDialog135")
                             : QStringLiteral("messageDialog130"));

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("messageIcon"));
  // The save question always shows its own picture; the other dialog the
  // entry's icon.
  QIcon icon = iconFor(m.saveDialog ? 'Q' : m.icon, style());
  int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  if (!icon.isNull()) picture->setPixmap(icon.pixmap(side, side));
  picture->setFixedSize(side, side);
  picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  text_ = new StyledStatic({}, this);
  text_->setObjectName(QStringLiteral("messageText"));
  // Set before the sizes below, because heightForWidth measures this text.
  text_->setVisibleText(m.text);
  // About 187 x 36 dialog units of text.
  QFontMetrics fm(text_->font());
  // A dialog unit is a quarter of the average character width and an eighth of the height. At 6 by
  // 16 pixels the minimum is 280 by 72; a longer text raises the height.
  text_->setMinimumWidth(fm.averageCharWidth() * 187 / 4);
  text_->setMinimumHeight(
      std::max(fm.height() * 36 / 8, text_->heightForWidth(text_->minimumWidth())));

  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addWidget(text_, 1);

  auto* bottom = new QHBoxLayout;
  if (m.saveDialog) {
    addButton(7, QStringLiteral("Don't Save"));
    addButton(6, QStringLiteral("Save"));
    addButton(2, QStringLiteral("Cancel"));
    bottom->addWidget(buttons_[7]);
    bottom->addStretch(1);
    bottom->addWidget(buttons_[6]);
    bottom->addWidget(buttons_[2]);
    buttons_[6]->setDefault(true);
    escapeId_ = 2;
  } else {
    addButton(1, m.okLabel.empty() ? QStringLiteral("OK") : MessageQString(m.okLabel));
    buttons_[1]->setDefault(true);
    bottom->addStretch(1);
    bottom->addWidget(buttons_[1]);
    if (m.twoButtons) {
      addButton(2, QStringLiteral("Cancel"));
      bottom->addWidget(buttons_[2]);
      escapeId_ = 2;
    } else {
      bottom->addStretch(1);  // the single button sits in the middle
      escapeId_ = 1;
    }
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addSpacing(8);
  layout->addLayout(bottom);
  // Ties the dialog to the size its contents ask for, so it cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The id must lie between 0 and 7, as it indexes buttons_ unchecked.
void MessageDialog::addButton(int id, const QString& label) {
  auto* b = new QPushButton(label, this);
  b->setObjectName(QStringLiteral("button%1").arg(id));
  // Keeps the default button fixed; an auto-default button would take over that role on receiving
  // focus.
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
  buttons_[id] = b;
}

// Also null for a valid id whose button this message does not have.
QPushButton* MessageDialog::button(int id) const {
  return id >= 0 && id < 8 ? buttons_[id] : nullptr;
}

int MessageDialog::run() { return exec(); }

// Qt calls this for Esc and the close box. The base version would end with 0, which belongs to no
// button.
void MessageDialog::reject() { done(escapeId_); }

void MessageDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first showing centres the dialog; later ones leave it where it is.
  if (centred_) return;
  centred_ = true;
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace q
