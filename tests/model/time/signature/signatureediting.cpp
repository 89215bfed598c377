#include "tests/model/time/signature/signatureediting.h"

#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <gtest/gtest.h>

#include <sstream>

SignatureProject::SignatureProject(const std::string& initial) {
    root = new MRoot(static_cast<IProjectDocument*>(nullptr));
    root->setUpdatesSuspended(false);
    trackList = new MListNode(u"Tracks");
    root->setDataNode(trackList);
    root->setLength(600.0);
    track = static_cast<MSignatureTrackEvent*>(root->getSignatureTrackEvent());
    set(initial);
    rootContext = new MContext(root);
    context = new MContext(rootContext, track);
}

SignatureProject::~SignatureProject() {
    history()->clear();
    context->release();
    rootContext->release();
    root->setDataNode(nullptr);
    trackList->release();
    root->release();
}

void SignatureProject::set(const std::string& text) {
    {
        MListAccessor writer(track->getSignatureNode(), MAccessor::kUnlocked);
        writer.removeAll();
    }
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        int n = 0, d = 0;
        long long bar = 0;
        ASSERT_EQ(std::sscanf(item.c_str(), "%d/%d@%lld", &n, &d, &bar), 3) << item;
        ASSERT_TRUE(track->addSignature(new MTimeSignatureEvent(bar, int16(n), int16(d))));
    }
    track->getSignatureNode()->publishMap();
}

std::string SignatureProject::signatures() const {
    std::string text;
    MListAccessor reader(track->getSignatureNode(), MAccessor::kUnlocked);
    while (MEvent* event = reader.next()) {
        auto* s = static_cast<MTimeSignatureEvent*>(event);
        if (!text.empty()) text += ' ';
        text += std::to_string(s->getNumerator()) + "/" + std::to_string(s->getDenominator()) + "@" +
                std::to_string(s->getBar());
    }
    return text;
}

double SignatureProject::secondsAtBar(int64 bar) const {
    return secondsAtTicks(track->getBarPosition(bar, 0, 0.0));
}

double SignatureProject::secondsAtTicks(double ticks) const {
    return root->getTempoTrack()->positionToTime(ticks);
}

GActionProcessor* SignatureProject::history() const {
    return root->getActionProcessor();
}
