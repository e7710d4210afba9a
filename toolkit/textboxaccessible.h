#pragma once

namespace toolkit {

// Makes the multi-line box readable and editable by screen readers, as Qt's own editors
// are: its whole text, the cursor, the selection and edits. Called by every box; installs
// once.
void installTextBoxAccessibility();

} // namespace toolkit
