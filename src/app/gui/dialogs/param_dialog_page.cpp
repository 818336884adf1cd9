// The shown page of a ParamDialog: its controls built from the page geometry, read back into
// the variables, and the checks of its edit boxes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>

#include "app/gui/dialogs/dialog_services.h"
#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_help.h"
#include "app/gui/dialogs/row_values.h"
#include "app/gui/dialogs/tab_rows.h"
#include "params/param_files.h"

namespace mv {

namespace {

QRect toRect(const Box& b) {
    return QRect(b.x, b.y, b.w, b.h);
}

QString controlName(const char* kind, int id) {
    return QString::fromLatin1(kind) + QString::number(id);
}

}  // namespace

void ParamDialog::buildPage() {
    shown_ = measure(descriptor_.look.currentPage);
    for (const RowGeometry& g : shown_.rows) {
        const ParamEntry& entry = descriptor_.settings.table[g.row];
        const QString label = QString::fromUtf8(entry.label ? entry.label : "");
        switch (rowKind(entry)) {
            case PT_TEXT:
            case PT_INT:
            case PT_REAL: {
                auto* edit =
                    new QLineEdit(QString::fromStdString(rowText(descriptor_, g.row)), this);
                edit->setObjectName(controlName("value", kValueId + g.row));
                edit->setProperty("row", g.row);
                const bool text = rowKind(entry) == PT_TEXT && entry.textCapacity > 0;
                edit->setMaxLength(text ? static_cast<int>(entry.textCapacity) - 1
                                        : static_cast<int>(kMaxParamValue));
                edit->setGeometry(toRect(g.value));
                edit->installEventFilter(this);
                auto* caption = new QLabel(label, this);
                caption->setObjectName(controlName("label", kLabelId + g.row));
                caption->setGeometry(toRect(g.label));
                caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                caption->show();
                edit->setToolTip(QString::fromStdString(paramTooltip(entry)));
                caption->setToolTip(edit->toolTip());
                pageControls_.push_back(edit);
                pageControls_.push_back(caption);
                valueControls_[g.row] = edit;
                break;
            }
            case PT_YESNO:
            case PT_ONOFF: {
                auto* box = new QCheckBox(label, this);
                box->setObjectName(controlName("value", kValueId + g.row));
                box->setChecked(rowChecked(descriptor_, g.row));
                box->setToolTip(QString::fromStdString(paramTooltip(entry)));
                box->setGeometry(toRect(g.value));
                pageControls_.push_back(box);
                valueControls_[g.row] = box;
                break;
            }
            case PT_CHOICE: {
                auto* group =
                    new QGroupBox(QString::fromStdString(choiceCaption(entry.label)), this);
                group->setObjectName(controlName("group", kGroupBoxId + g.group));
                group->setGeometry(toRect(g.groupBox));
                group->setToolTip(QString::fromStdString(paramTooltip(entry)));
                group->show();
                pageControls_.push_back(group);
                valueControls_[g.row] = group;
                auto* buttons = new QButtonGroup(group);
                const char* letters = entry.choices ? entry.choices : "";
                const char held = rowLetter(descriptor_, g.row);
                for (std::size_t k = 0; k < g.options.size(); ++k) {
                    auto* option = new QRadioButton(QString::fromStdString(g.optionNames[k]), this);
                    option->setObjectName(
                        controlName("option", kOptionId + 15 * g.group + static_cast<int>(k)));
                    option->setGeometry(toRect(g.options[k]));
                    buttons->addButton(option, static_cast<int>(k));
                    option->setChecked(k < std::strlen(letters) && letters[k] == held);
                    pageControls_.push_back(option);
                }
                choiceGroups_[g.row] = buttons;
                break;
            }
            default:
                break;
        }
    }
    for (QWidget* w : pageControls_) w->show();
    chainTabOrder();
    // Edit boxes and labels raise above the page frame; the group boxes stay below their options.
    for (QWidget* w : pageControls_) {
        if (qobject_cast<QRadioButton*>(w)) w->raise();
    }
}

void ParamDialog::chainTabOrder() {
    QWidget* previous = nullptr;
    const auto link = [&](QWidget* w) {
        if (!w || w->isHidden() || w->focusPolicy() == Qt::NoFocus) return;
        if (previous) setTabOrder(previous, w);
        previous = w;
    };
    for (QWidget* w : pageControls_) link(w);
    for (int id : {kGoId, kOpenId, kExitId, kOkId, kCancelId}) link(buttons_[id]);
    link(tabs_);
}

void ParamDialog::focusFirstControl() {
    for (QWidget* w : pageControls_) {
        if (w->focusPolicy() != Qt::NoFocus && !w->isHidden()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ParamDialog::tearDownPage() {
    clearMark();
    focusedEdit_ = nullptr;
    for (QWidget* w : pageControls_) {
        w->removeEventFilter(this);
        delete w;
    }
    pageControls_.clear();
    valueControls_.clear();
    choiceGroups_.clear();
    shown_ = {};
}

void ParamDialog::readBackPage() {
    for (const RowGeometry& g : shown_.rows) {
        const ParamEntry& entry = descriptor_.settings.table[g.row];
        QWidget* control = valueControl(g.row);
        switch (rowKind(entry)) {
            case PT_TEXT:
            case PT_INT:
            case PT_REAL:
                if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                    storeRowText(descriptor_, g.row, edit->text().toStdString());
                }
                break;
            case PT_YESNO:
            case PT_ONOFF:
                if (auto* box = qobject_cast<QCheckBox*>(control)) {
                    storeRowChecked(descriptor_, g.row, box->isChecked());
                }
                break;
            case PT_CHOICE: {
                const auto it = choiceGroups_.find(g.row);
                const int l = it == choiceGroups_.end() ? -1 : it->second->checkedId();
                const char* letters = entry.choices ? entry.choices : "";
                if (l >= 0 && static_cast<std::size_t>(l) < std::strlen(letters)) {
                    storeRowLetter(descriptor_, g.row, letters[l]);
                }
                break;
            }
            default:
                break;
        }
    }
}

bool ParamDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn) {
        focusedEdit_ = edit;
    } else if (edit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the activation, or the edit box's own menu, is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (!cancelling_ && !finished_) checkEdit(edit);
            focusedEdit_ = nullptr;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ParamDialog::checkFocusedEdit() {
    if (focusedEdit_) checkEdit(focusedEdit_);
    return !descriptor_.look.errorPending;
}

void ParamDialog::checkEdit(QLineEdit* edit) {
    if (descriptor_.look.errorPending) return;  // a report is on its way
    const int row = edit->property("row").toInt();
    const ValueCheck check = checkRow(descriptor_, row, edit->text().toStdString());
    switch (check.verdict) {
        case CheckVerdict::invalid:
            descriptor_.look.errorPending = 1;
            report_ = {row, QString::fromStdString(check.previousText),
                       QString::fromStdString(check.report)};
            // Reported once the focus change that started the check has finished.
            QMetaObject::invokeMethod(this, &ParamDialog::deliverReport, Qt::QueuedConnection);
            break;
        case CheckVerdict::stored:
            edit->setText(QString::fromStdString(check.text));
            if (row == markedRow_) clearMark();
            break;
        default:
            if (row == markedRow_) clearMark();
            break;
    }
}

void ParamDialog::markInvalid(QLineEdit* edit, const QString& text) {
    if (markedRow_ >= 0 && markedRow_ != edit->property("row").toInt()) clearMark();
    markedRow_ = edit->property("row").toInt();
    edit->setProperty("invalid", true);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: 2px solid #c00000; background: #fff4f4; }"));
    // Below the box, over the rows beneath it: beside the value it is about.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    problem_->setText(line);
    const int margin = static_cast<int>(0.05 * width());
    const int w = width() - 2 * margin;
    problem_->setFixedWidth(w);
    const int h = problem_->heightForWidth(w) > 0 ? problem_->heightForWidth(w)
                                                  : problem_->sizeHint().height();
    const QRect box = edit->geometry();
    int top = box.bottom() + 3;
    if (top + h > height() - 2 * textHeight_) top = std::max(0, box.top() - h - 3);
    problem_->setGeometry(margin, top, w, h);
    problem_->show();
    problem_->raise();
}

void ParamDialog::clearMark() {
    if (markedRow_ < 0) return;
    if (auto* edit = qobject_cast<QLineEdit*>(valueControl(markedRow_))) {
        edit->setProperty("invalid", false);
        edit->setStyleSheet(QString());
    }
    markedRow_ = -1;
    problem_->hide();
}

void ParamDialog::deliverReport() {
    if (finished_ || !descriptor_.look.errorPending) return;
    if (descriptor_.settings.errorBoxes == 1) {
        services_.message(this, QString::fromLatin1(kParameterErrorCaption), report_.text);
    } else if (descriptor_.look.errorBeep == 1) {
        services_.beep();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(valueControl(report_.row))) {
        edit->setText(report_.previous);
        edit->setFocus(Qt::OtherFocusReason);
        focusedEdit_ = edit;
        markInvalid(edit, report_.text);
    }
    descriptor_.look.errorPending = 0;
}

}  // namespace mv
