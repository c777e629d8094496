// Whether the UID login dialog is shown; one flag per window.

import { ref } from 'vue'

const showUidLoginDialog = ref(false)

export function useUidLoginDialog() {
  return {
    showUidLoginDialog,
    openUidLoginDialog: () => void (showUidLoginDialog.value = true),
    closeUidLoginDialog: () => void (showUidLoginDialog.value = false),
  }
}
