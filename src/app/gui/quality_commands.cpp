// Parameters > Suggest Trigger... and Check Detection...: the trigger suggestion and the injection
// check of the selected recording, each on a thread of its own with a copy of the parameters,
// while the control window shows what runs; the findings come back to the window thread.
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/gui/main_window.h"
#include "base/path_names.h"
#include "params/param_files.h"
#include "platform/qt/raster_canvas.h"
#include "quality/recording_validation.h"
#include "quality/suggestion_report.h"
#include "quality/trigger_suggestion.h"
#include "quality/validation_picture.h"

namespace mv {

namespace {

constexpr int kPictureWidth = 1000;
constexpr int kPictureHeight = 760;

QImage validationPicture(const ValidationResult& r, const std::string& title) {
    RasterCanvas canvas(kPictureWidth, kPictureHeight);
    PlotContext plot;
    setClientSize(plot, kPictureWidth, kPictureHeight);
    attachCanvas(plot, &canvas);
    drawValidationPicture(plot, r, title);
    attachCanvas(plot, nullptr);
    return canvas.snapshot().copy();
}

}  // namespace

bool askToApplySuggestion(QWidget* owner, const QString& findings) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Suggest Trigger"), findings,
                    QMessageBox::NoButton, owner);
    QPushButton* apply = box.addButton(QStringLiteral("&Apply"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    box.setDefaultButton(apply);
    box.exec();
    return box.clickedButton() == apply;
}

void showValidationDialog(QWidget* owner, const QString& summary, const QImage& picture) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Check Detection"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QPlainTextEdit(summary, &dialog);
    table->setReadOnly(true);
    table->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    table->setFont(mono);
    // The table gets the lines it has (up to half the screen); the picture is scaled into what
    // is left, so that neither is squeezed off the screen.
    const QFontMetrics fm(mono);
    const QScreen* screen =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const int lines = static_cast<int>(summary.count(QLatin1Char('\n'))) + 1;
    const int tableHeight =
        std::min(room.height() / 2, lines * fm.lineSpacing() + 2 * table->frameWidth() + 8);
    table->setMinimumHeight(tableHeight);
    int widest = 0;
    for (const QString& line : summary.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    table->setMinimumWidth(std::min(room.width() - 60, widest + 40));
    const int pictureHeight = std::max(200, room.height() - tableHeight - 140);
    auto* image = new QLabel(&dialog);
    image->setPixmap(
        QPixmap::fromImage(picture.height() > pictureHeight
                               ? picture.scaledToHeight(pictureHeight, Qt::SmoothTransformation)
                               : picture));
    image->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    layout->addWidget(table, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog.exec();
}

void MainWindow::qualityCommand(int command) {
    if (running_ || qualityRunning()) {
        host_->beep();
        return;
    }
    if (selection_.files.empty()) {
        host_->showMessage("MORVELAN", "Choose a recording first (File > Open).");
        return;
    }
    const std::string path = selection_.files.front();
    // The worker's own copy: the window thread keeps its record.
    auto params = std::make_shared<DetectParams>(program_.params);
    auto error = std::make_shared<std::string>();
    if (command == kCmdSuggest) {
        auto found = std::make_shared<TriggerSuggestion>();
        auto ok = std::make_shared<bool>(false);
        startQuality(
            "Suggesting Trigger",
            [this, params, path, found, error, ok](const WorkProgress& progress) {
                *ok = suggestTrigger(*params, path, *found, *error, *host_, progress);
            },
            [this, params, path, found, error, ok] {
                if (!*ok) {
                    host_->showMessage("Suggest Trigger", path + ": " + *error);
                    return;
                }
                const QString findings =
                    QString::fromStdString(suggestionReport(*params, path, *found));
                if (!offerSuggestion(this, findings)) return;
                for (const auto& [label, value] : suggestedValues(*found)) {
                    setParamByLabel(program_.dialog, label, value);
                }
                suggestedTriggers_[path] = program_.params.diffTrigger;
            });
        return;
    }
    auto result = std::make_shared<ValidationResult>();
    auto ok = std::make_shared<bool>(false);
    startQuality(
        "Checking Detection",
        [this, params, path, result, error, ok](const WorkProgress&) {
            *ok = validateRecording(*params, path, ValidationOptions{}, *result, *error, *host_);
        },
        [this, path, result, error, ok] {
            if (!*ok) {
                host_->showMessage("Check Detection", path + ": " + *error);
                return;
            }
            const std::string title = "Injection check of " + afterLastSeparator(path) + " (" +
                                      std::to_string(result->plan.events.size()) +
                                      " events, seed " + std::to_string(result->seed) + ")";
            showValidation(this, QString::fromStdString(validationSummary(*result)),
                           validationPicture(*result, title));
        });
}

void MainWindow::startQuality(const std::string& phase,
                              std::function<void(const WorkProgress&)> work,
                              std::function<void()> finish) {
    setRunning(true);
    qualityCancelled_ = false;
    qualityDone_.store(false);
    qualityFinish_ = std::move(finish);
    control_->layoutButtons(false);
    const QString phaseText = QString::fromStdString(phase);
    const QString fileText = QString::fromStdString(afterLastSeparator(selection_.files.front()));
    control_->showProgress(phaseText, fileText, 0);
    control_->showOver(this);
    // Told on the quality thread: only a grown percentage is handed to the window thread, which
    // drops it once the check was cancelled (the end of the work is handed over after it).
    WorkProgress progress = [this, phaseText, fileText, shown = 0](double share) mutable {
        const int percent = std::clamp(static_cast<int>(share * 100.0), 0, 100);
        if (percent <= shown) return;
        shown = percent;
        queue_.post([this, phaseText, fileText, percent] {
            if (!qualityCancelled_ && qualityThread_.joinable()) {
                control_->showProgress(phaseText, fileText, percent);
            }
        });
    };
    qualityThread_ = std::thread([this, work = std::move(work), progress = std::move(progress)] {
        work(progress);
        qualityDone_.store(true);
        queue_.post([this] { checkQuality(); });
    });
}

void MainWindow::checkQuality() {
    if (!qualityThread_.joinable() || !qualityDone_.load()) return;
    qualityThread_.join();
    auto finish = std::move(qualityFinish_);
    qualityFinish_ = nullptr;
    if (qualityCancelled_) return;  // the window went on already
    control_->hide();
    setRunning(false);
    if (finish) finish();
}

void MainWindow::cancelQuality() {
    // The computation has no point to stop at: it ends in the background and its result is
    // dropped; the window is free again at once.
    qualityCancelled_ = true;
    control_->hide();
    setRunning(false);
}

}  // namespace mv
