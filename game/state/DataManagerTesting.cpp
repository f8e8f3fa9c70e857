/*
 * Deletes the DataManager singleton and clears its pointer, so repeated resets do nothing.
 */
#include "game/state/DataManagerTesting.h"

#include "game/state/DataManager.h"

void DataManagerTesting::resetInstance() {
    delete DataManager::instance_;
    DataManager::instance_ = nullptr;
}
