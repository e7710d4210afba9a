#pragma once

// Answers the next modal dialog from a zero-timer: choose a file, cancel, press OK.
