// Installs the persistence services (archive strings, attribute trees, components by class id)
// that the base library's storable classes reach through `IBaseStorage`. A start-up procedure of
// level 0 installs them; tools and tests that run no start-up call `installBaseStorage` themselves.
// Main thread, before anything is stored.
#pragma once

void installBaseStorage();
