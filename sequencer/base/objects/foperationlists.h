// The declarers of an operation list. An interface (or a base class's group of virtual operations)
// that several classes implement writes its operations once, as a list macro `NAME_OPS(X)` of
// entries `X(result, name, (params))` (const and other qualifiers go after the parameters, inside
// the parentheses), declares them with `NAME_OPS(FDECLARE_PURE)` (or `FDECLARE_VIRTUAL` where the
// base answers them itself) and lets each implementing class declare its overrides with
// `NAME_OPS(FDECLARE_OVERRIDE)`. What a class does in an operation is said in a comment above its
// use of the list. Macros only: nothing to link.
#pragma once

#define FDECLARE_PURE(result, name, params) virtual result name params = 0;
#define FDECLARE_VIRTUAL(result, name, params) virtual result name params;
#define FDECLARE_OVERRIDE(result, name, params) result name params override;
