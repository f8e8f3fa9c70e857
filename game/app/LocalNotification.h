#pragma once
// Local notifications, shown by the host while the app is in the background.
// The library only describes each one and hands it to the host's
// LocalNotification class; a host without that class makes both calls no-ops.
// Main thread only.

#include <string>

#include "engine/base/Ref.h"

class LocalNotification {
public:
    /// One notification to schedule.
    class Data : public engine::Ref {
    public:
        /// A new record, already autoreleased (lives until the end of the
        /// frame unless retained); null when it cannot be built.
        static Data* create();

        ~Data() override = default;
        /// The notification's title.
        virtual std::string getAlertAction() const { return AlertAction_; }
        virtual void setAlertAction(std::string value) { AlertAction_ = std::move(value); }
        /// The notification's text (UTF-8).
        virtual std::string getAlertBody() const { return AlertBody_; }
        virtual void setAlertBody(std::string value) { AlertBody_ = std::move(value); }
        /// Delay in seconds from now after which the notification is shown.
        virtual long getFireDate() const { return FireDate_; }
        virtual void setFireDate(long value) { FireDate_ = value; }
        /// Nothing to set up; reports success.
        virtual bool init() { return true; }

    private:
        Data() = default;

        std::string AlertAction_;
        std::string AlertBody_;
        long FireDate_ = 0;
    };

    /// Asks the host to show `data` after its delay. `tag` names the
    /// notification for the caller only; the host never sees it.
    static void scheduleLocal(const Data* data, int tag);
    /// Asks the host to cancel every notification not yet shown.
    static void clearAllLocal();
};
