// The application entry: what the main function runs between setting up the process and taking
// it down. Each executable links exactly one: the product's creates its application object,
// runs it and releases it. The answer is the process's exit code.
//
// Called once, on the main thread, with the seam open on the user's display.
#pragma once

int applicationEntry();
