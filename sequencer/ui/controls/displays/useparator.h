// `USeparator`: a separator line view; it draws the scheme's separator element over its client
// area. Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class USeparator : public UView {
public:
    CMOBJECT_CLASS(USeparator, UView)

    USeparator() = default;
    explicit USeparator(const URect& rect);
    USeparator(const USeparator& other) = default;

    CmObject* clone() const override { return new USeparator(*this); }

    bool drawSubViews(const URect& update) override;
};
