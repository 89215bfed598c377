/*
 * Copies and frees a type word with its union value. copyFrom() releases nothing, so the
 * assignment calls clear() first, while the constructor can use it directly. Copied non-null texts
 * and objects are owned by the copy, whether or not the source owned them.
 */
#include "sequencer/base/values/ftaggedvalue.h"

#include "sequencer/base/objects/fobject.h"

#include <cstdlib>
#include <cstring>

namespace {

size_t taggedTextLength(const char16* text) {
    size_t n = 0;
    while (text[n]) n++;
    return n;
}

} // namespace

FTaggedValue::FTaggedValue(const FTaggedValue& other) {
    copyFrom(other);
}

void FTaggedValue::copyFrom(const FTaggedValue& other) {
    type = other.type;
    switch (other.getKind()) {
    case kString8:
        if (other.value.string8) {
            size_t n = strlen(other.value.string8) + 1;
            // malloc pairs with the free() in clear().
            auto* copy = static_cast<char8*>(malloc(n));
            // type already names a text here, so a failed allocation has to reset it along with
            // the value.
            if (!copy) return clearUnowned();
            memcpy(copy, other.value.string8, n);
            value.string8 = copy;
            type |= kOwned;
            return;
        }
        break;
    case kString16:
        if (other.value.string16) {
            size_t n = taggedTextLength(other.value.string16) + 1;
            auto* copy = static_cast<char16*>(malloc(n * sizeof(char16)));
            if (!copy) return clearUnowned();
            memcpy(copy, other.value.string16, n * sizeof(char16));
            value.string16 = copy;
            type |= kOwned;
            return;
        }
        break;
    case kObject:
        if (other.value.object) {
            value.object = other.value.object;
            value.object->addRef();
            type |= kOwned;
            return;
        }
        break;
    default:
        break;
    }
    // Reached by numbers and by null texts or objects, where there is nothing to duplicate or
    // reference.
    value = other.value;
}

void FTaggedValue::clearUnowned() {
    type = kEmpty;
    value.intValue = 0;
}

FTaggedValue& FTaggedValue::operator=(const FTaggedValue& other) {
    // Self-assignment would otherwise free the text before it is copied.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

void FTaggedValue::clear() {
    if (isOwned()) {
        switch (getKind()) {
        case kString8:
            free(const_cast<char8*>(value.string8));
            break;
        case kString16:
            free(const_cast<char16*>(value.string16));
            break;
        case kObject:
            if (value.object) value.object->release();
            break;
        default:
            break;
        }
    }
    // Runs for borrowed values too, which are just forgotten.
    clearUnowned();
}
