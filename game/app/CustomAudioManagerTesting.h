#pragma once
// Test-only access to the CustomAudioManager singleton (game_app_testing).

class CustomAudioManagerTesting {
public:
    /// Destroys the instance; the next getInstance() builds a fresh one,
    /// which sets the volumes on the audio engine installed at that time.
    static void resetInstance();
};
