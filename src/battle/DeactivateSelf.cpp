/*
 * Starts a coroutine at each activation that waits _time, then deactivates the object.
 */
#include "battle/DeactivateSelf.h"

#include "engine/GameObject.h"

void DeactivateSelf::OnEnable() {
    StartCoroutine(HideLater());
}

engine::Routine DeactivateSelf::HideLater() {
    co_await engine::WaitForSeconds(_time);
    gameObject()->SetActive(false);
}
