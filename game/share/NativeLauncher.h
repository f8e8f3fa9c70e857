#pragma once
// The native side of the host's sharing and picture saving: builds the
// texts, calls the host's Twitter, Facebook and Image classes, and turns
// their answers (native callbacks) into game events.
//
// A pending share is one listener on the Twitter or Facebook result event
// (payload: a pointer to the host's int code, 0 failed, 1 posted,
// 2 cancelled); at most one per event. A share layer waiting for its answer
// is kept alive by that listener, so an answer after the layer has left the
// screen never touches freed memory: it only posts the fever event.
// Main thread only; the host must call back on it.

#include <string>

class ShareLayer;
namespace engine {
class Node;
}

class NativeLauncher {
public:
    /// The host's share bridges, at launch; also installs the native callbacks.
    static void initTwitter();
    static void initFacebook();

    /// Posts the current personality's share text with the picture at `imagePath`
    /// (empty: no picture); a post closes `layer` (null: none) and starts a fever when one is left.
    static void tweet(ShareLayer* layer, std::string imagePath);
    static void facebook(ShareLayer* layer, std::string imagePath);
    /// Posts `text` without picture; a post of `kind` "VOICE" or "SCENE" unlocks
    /// ("TweetVoiceComplete" / "TweetSceneComplete"). `layer` is not used.
    static void tweetText(engine::Node* layer, std::string text, std::string kind);
    /// Asks the host to save the picture at `path`; its answer shows a message box.
    static void saveImage(std::string path);

    /// Sets the handlers of the host's Twitter, Facebook and Image callbacks.
    static void installHostCallbacks();
};
