#pragma once
// Test-only access to the DataManager singleton. Production code never
// includes this header; it lives in its own library (game_state_testing).

class DataManagerTesting {
public:
    /// Destroys the instance so that the next DataManager::getInstance()
    /// builds a fresh one from the current files and store.
    static void resetInstance();
};
