// The shared look's components, for pages to import in one line.
import './tokens.css'

export { default as UiButton } from './UiButton.vue'
export { default as UiDialog } from './UiDialog.vue'
export { default as UiEmpty } from './UiEmpty.vue'
export { default as UiIcon } from './UiIcon.vue'
export { default as UiIconButton } from './UiIconButton.vue'
export { default as UiLoading } from './UiLoading.vue'
export { default as UiSelect } from './UiSelect.vue'
export { default as UiSlider } from './UiSlider.vue'
export { default as UiSwitch } from './UiSwitch.vue'
export { default as UiTextInput } from './UiTextInput.vue'
export type { UiIconName } from './icons'
