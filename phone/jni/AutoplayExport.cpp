// Development entry point: the autoplay bot plays the game a Java host runs,
// through the same host classes a player's run uses (AppActivity.nativeRunAutoplay).

#include <jni.h>

#include <optional>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/ChoicePolicy.h"
#include "engine/base/Log.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/host/jni/JniExport.h"
#include "phone/jni/JavaText.h"
#include "phone/jni/RunningGame.h"

namespace {

/// The bot steps the Java host's game frame by frame.
class PhoneFrames : public desktop::FrameStepper {
public:
    explicit PhoneFrames(phone::PhoneGame& game) : game_(game) {}
    void stepFrame(bool draw) override { game_.stepFrame(draw); }

private:
    phone::PhoneGame& game_;
};

int runAutoplay(phone::PhoneGame& game, const autoplay::ChoicePolicy& policy, int flows, int width, int height) {
    PhoneFrames frames(game);
    autoplay::AutoplayBot bot(frames, policy, flows);
    // The Java host's interstitials and videos are its own; it says when one covers the game.
    bot.setAdOverlayProbe([] {
        return engine::HostBridge::callStaticBool(engine::Device::kHostActivityClass, "isAdOverlayShown", "()Z");
    });
    game.runInstead(bot);
    if (!game.surfaceCreated(width, height)) return 1;
    const int result = bot.play();
    // The end of the run is a trip to the background, as the desktop's.
    game.pause();
    return result;
}

} // namespace

extern "C" JNIEXPORT jint JNICALL POMELINE_JNI_NAME(AppActivity, nativeRunAutoplay)(JNIEnv* env, jclass,
                                                                                    jstring policyText, jint flows,
                                                                                    jint width, jint height) {
    phone::PhoneGame* game = phone::runningGameFor("nativeRunAutoplay");
    if (!game) return 2;
    if (game->isLaunched()) {
        engine::logError("phone: nativeRunAutoplay after the game was launched; ignored");
        return 2;
    }
    const std::string text = phone::fromJava(env, policyText);
    const std::optional<autoplay::ChoicePolicy> policy = autoplay::ChoicePolicy::parse(text);
    if (!policy) {
        engine::logError("phone: the autoplay wants first, last or random:SEED, not '" + text + "'");
        return 2;
    }
    const int result = runAutoplay(*game, *policy, flows, width, height);
    // The bot is gone: the game it ran ends with it.
    phone::runningGame().reset();
    return result;
}
