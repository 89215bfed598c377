#include "sequencer/app/project/pprojectloadreports.h"

#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/win/edition/limitationreports.h"

PProjectLoadReports::PProjectLoadReports(UProgressNotifier* progress)
    : progress(progress), previousMonitor(getRestoreMonitor()),
      wasCollecting(LimitationReports::isCollecting()) {
    // A new read starts with no names reported and no texts queued.
    LimitationReports::setCollecting(false);
    LimitationReports::setCollecting(true);
    setRestoreMonitor(this);
}

PProjectLoadReports::~PProjectLoadReports() {
    setRestoreMonitor(previousMonitor);
    LimitationReports::setCollecting(wasCollecting);
}

std::vector<String> PProjectLoadReports::takeLimitationTexts() {
    return LimitationReports::takeTexts();
}

void PProjectLoadReports::advance() {
    restoredFiles++;
}

bool PProjectLoadReports::isCancelled() const {
    return progress && progress->isCancelled();
}

void PProjectLoadReports::setText(const ConstString& text) {
    if (progress) progress->setText(text);
}
