// The native pointer routing as the page sees it: the native side's pointer
// reports turned into actions on the page's elements, the cursor shape,
// holding the mouse during gestures and the pointer-over-pet flag.

export {
  POINTER_TARGETS,
  SWALLOWED_PRESS_KEEP_MS,
  SWALLOW_FAILURE_INTERVAL_MS,
  WINDOW_ORIGIN_MAX_AGE_MS,
  useNativePointerRouting,
  type DockMenuFlags,
  type NativeCursorKind,
  type NativePointerPayload,
  type NativePointerRouting,
  type NativePointerRoutingOptions,
} from './useNativePointerRouting'
