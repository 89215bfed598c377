// A small project for the signature editing tests: a root with its default tempo (120) and
// signature tracks, an empty track list, and the signature track's context. Signatures are given
// and read as text: "4/4@0 3/4@2" is 4/4 from bar 0 and 3/4 from bar 2. At 120 a 4/4 bar lasts
// 2 s.
#pragma once

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"

#include <string>

class GActionProcessor;
class MListNode;

struct SignatureProject {
    explicit SignatureProject(const std::string& signatures);
    ~SignatureProject();

    // Replaces the track's signatures.
    void set(const std::string& signatures);
    std::string signatures() const;
    // Project seconds at the start of a bar (0-based) and of a tick position.
    double secondsAtBar(int64 bar) const;
    double secondsAtTicks(double ticks) const;
    GActionProcessor* history() const;

    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
    MSignatureTrackEvent* track = nullptr;
    MContext* rootContext = nullptr;
    // The signature track's context.
    MContext* context = nullptr;
};
