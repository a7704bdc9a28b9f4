// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include <QFrame>

#include "app/Glyphs.h"

namespace zabs {

// Every child is created with the dialog or the panel as parent, so Qt deletes them with the box.
// Positions are fixed pixels, and those of the labels count from the panel's corner: y 58 there is
// y 66 in the dialog. The font is set first because the label heights below are measured with it.
AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Author:"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(302, 167);
  setFont(ui::WindowFont());

  auto* panel = new QFrame(this);
  panel->setGeometry(8, 8, 286, 100);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);

  auto* picture = new QLabel(panel);
  picture->setPixmap(ui::AboutPicture());
  picture->setGeometry(10, 10, 64, 64);

  auto* name = new QLabel(QStringLiteral("Name:"), panel);
  name->move(88, 14);
  auto* nameValue = new QLabel(QStringLiteral("The Zentavor ABS developers"), panel);
  nameValue->move(130, 14);
  auto* call = new QLabel(QStringLiteral("Call:"), panel);
  call->move(88, 36);
  auto* callValue = new QLabel(QStringLiteral("none (a project team)"), panel);
  callValue->move(130, 36);
  // Beside the picture, under the call, on as many lines as its text needs.
  auto* contact =
      new QLabel(QStringLiteral("E-mail and homepage: the project's repository and issue tracker"), panel);
  contact->setWordWrap(true);
  // The height is asked for after word wrap is on and at the width the label gets; unwrapped text
  // would be measured as one line.
  contact->setGeometry(88, 58, 190, contact->heightForWidth(190));

  // The keys to know before anything moves.
  auto* keys = new QLabel(QStringLiteral("Esc, or Space outside a text field: stop every motor"), this);
  keys->setObjectName(QStringLiteral("StopKeyLabel"));
  keys->setWordWrap(true);
  // The panel ends at y 108 and the button starts at 134, which leaves this text 22 pixels from y
  // 112.
  keys->setGeometry(8, 112, 286, keys->heightForWidth(286));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setGeometry(113, 134, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The move comes before exec(), since a dialog that was never moved is placed by Qt itself.
void AboutBox::ExecAtDefaultPlace() {
  move(kDefaultLeft, kDefaultTop);
  exec();
}

}  // namespace zabs
