// The busy cursor of long operations, as a guard: set when the guard is made, restored when it
// goes out of scope, whichever way the scope is left (return, exception). Guards nest: the
// cursor stays busy until the last one ends.
#pragma once

namespace vesk {

class THourglass {
public:
    /// Shows the busy cursor over every window of the program.
    THourglass();
    /// Restores the cursor unless Restore already did.
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

    /// Restores the cursor now (for a flow that shows a dialog before its scope ends).
    void Restore();
    /// True while this guard holds the busy cursor.
    bool Active() const { return FActive; }

private:
    bool FActive = false;
};

} // namespace vesk
