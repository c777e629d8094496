// The page API of the programs' web views (docs/BRIDGE.md). Injected at
// document creation into the main world of main frames; only pages of
// app://localhost get it.
(function () {
  'use strict'
  if (location.protocol !== 'app:' || location.host !== 'localhost') return
  if (Object.prototype.hasOwnProperty.call(window, '__NOLU_IPC__')) return

  /*@QWEBCHANNEL@*/

  let bridge = null
  let label = ''
  // This document's generation, given by the program when the document attaches.
  // Ids restart in every document: answers and channel messages of an earlier
  // document carry its generation and are ignored.
  let documentGeneration = null
  const queue = [] // work waiting for the channel
  const outbox = [] // calls of this turn, sent together at its end
  const pending = new Map() // call id -> {resolve, reject}
  const handlers = new Map() // event name -> Map(listener id -> handler)
  const channels = new Map() // channel id -> handler
  let nextCall = 1
  let nextListener = 1
  let nextChannel = 1
  let resolveReady
  const ready = new Promise((resolve) => {
    resolveReady = resolve
  })

  function whenUp(work) {
    if (bridge) work()
    else queue.push(work)
  }

  function errorText(error) {
    return String((error && error.message) || error)
  }

  function send(command, args) {
    let body
    try {
      body = args === undefined || args === null ? '{}' : JSON.stringify(args)
    } catch (error) {
      return Promise.reject(errorText(error))
    }
    if (body === undefined) body = 'null' // a function or symbol: not an object
    return new Promise((resolve, reject) => {
      const id = nextCall++
      pending.set(id, { resolve, reject })
      whenUp(() => post([id, String(command), body]))
    })
  }

  // Every call of one turn goes in one message; the program answers those it
  // can at once in its reply, the others later one by one (onAnswer).
  function post(call) {
    outbox.push(call)
    if (outbox.length === 1) queueMicrotask(flush)
  }

  // The program takes at most this many calls in one message; a longer turn goes in parts.
  const callsPerMessage = 4096

  function flush() {
    const generation = documentGeneration
    while (outbox.length) {
      bridge.invoke(JSON.stringify(outbox.splice(0, callsPerMessage))).then((text) => {
        const answers = parse(text)
        if (!Array.isArray(answers)) return
        for (const [id, ok, value] of answers) settle(generation, id, ok, value)
      })
    }
  }

  function parse(text) {
    try {
      return JSON.parse(text)
    } catch (error) {
      return null
    }
  }

  function onAnswer(generation, id, ok, text) {
    const value = parse(text)
    settle(generation, id, ok, ok || typeof value === 'string' ? value : String(text))
  }

  function settle(generation, id, ok, value) {
    if (generation !== documentGeneration) return
    const call = pending.get(id)
    if (!call) return
    pending.delete(id)
    if (ok) call.resolve(value)
    else call.reject(typeof value === 'string' ? value : JSON.stringify(value))
  }

  function onEvent(name, text, source) {
    if (handlers.has(name)) dispatch(name, parse(text), source)
  }

  // Events that waited together in the program come in one message, in their order.
  function onEvents(text) {
    const events = parse(text)
    if (!Array.isArray(events)) return
    for (const [name, payload, source] of events) dispatch(name, payload, source)
  }

  // `source` names the window whose page sent the event, as the program knows it; "" when the
  // program itself sent it.
  function dispatch(name, payload, source) {
    const listeners = handlers.get(name)
    if (!listeners) return
    const sender = typeof source === 'string' ? source : ''
    for (const [id, handler] of Array.from(listeners)) {
      try {
        handler({ event: name, payload, id, source: sender })
      } catch (error) {
        console.error(error)
      }
    }
  }

  function onChannelMessage(generation, id, text) {
    if (generation !== documentGeneration) return
    const handler = channels.get(id)
    if (!handler) return
    try {
      handler(parse(text))
    } catch (error) {
      console.error(error)
    }
  }

  // Only answers (type 10) can be stale; the signals that carry events, most of
  // the traffic, are told apart without being parsed twice.
  const mayBeAnswer = /"type"\s*:\s*10\b/

  function isStaleResponse(data, channel) {
    if (typeof data === 'string' && !mayBeAnswer.test(data)) return false
    try {
      const message = typeof data === 'string' ? JSON.parse(data) : data
      return message.type === 10 && !(message.id in channel.execCallbacks)
    } catch {
      return false
    }
  }

  function connect(attempt) {
    const transport = window.qt && window.qt.webChannelTransport
    if (!transport) {
      // The transport appears shortly after the document is created.
      if (attempt < 3000) setTimeout(() => connect(attempt + 1), attempt < 20 ? 0 : 5)
      else console.error('__NOLU_IPC__: no channel to the program')
      return
    }
    // A reload or navigation can bring answers to the previous document's channel
    // calls; the channel library would throw on their unknown ids, so they are dropped.
    let channel = null
    const guarded = {
      send: (data) => transport.send(data),
      set onmessage(handler) {
        transport.onmessage = (message) => {
          if (channel && isStaleResponse(message.data, channel)) return
          handler(message)
        }
      },
    }
    channel = new QWebChannel(guarded, (webChannel) => {
      const object = webChannel.objects.nolu
      object.answered.connect(onAnswer)
      object.eventDelivered.connect(onEvent)
      object.eventsDelivered.connect(onEvents)
      object.channelMessage.connect(onChannelMessage)
      label = object.label
      object.attach((generation) => {
        documentGeneration = generation
        bridge = object
        resolveReady()
        for (const work of queue.splice(0)) work()
      })
    })
  }

  function dropListener(event, id) {
    const listeners = handlers.get(event)
    if (!listeners || !listeners.delete(id)) return false
    if (!listeners.size) handlers.delete(event)
    return true
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function')
    const id = nextListener++
    if (!handlers.has(event)) handlers.set(event, new Map())
    handlers.get(event).set(id, handler)
    return send('plugin:event|listen', { event, handler: id }).then(
      () => () => {
        if (dropListener(event, id)) send('plugin:event|unlisten', { event, eventId: id }).catch(() => {})
      },
      (error) => {
        dropListener(event, id)
        throw error
      },
    )
  }

  function report(promise) {
    promise.catch((error) => console.error(error))
  }

  const api = Object.freeze({
    ready,
    get label() {
      return label
    },
    invoke: (command, args) => send(command, args),
    emit: (event, payload) => report(send('plugin:event|emit', { event, payload })),
    emitTo: (target, event, payload) => report(send('plugin:event|emit_to', { target, event, payload })),
    listen,
    channel(handler) {
      const id = nextChannel++
      channels.set(id, handler)
      return id
    },
  })
  Object.defineProperty(window, '__NOLU_IPC__', { value: api, enumerable: false, configurable: false, writable: false })
  connect(0)
})()
