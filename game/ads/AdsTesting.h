#pragma once
// Builds the advertising singletons afresh between test cases. Tests only.

class AdsTesting {
public:
    /// Destroys AdMobManager, AdMobHelper and ZumbraAdModule; the next getInstance() builds them again.
    static void resetAll();
};
