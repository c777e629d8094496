import { describe, expect, it } from 'vitest'
import {
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  PhysicalSize,
  positionArg,
  readMonitor,
  sizeArg,
} from './bridgeGeometry'

describe('positions and sizes', () => {
  it.each([
    [new LogicalPosition(12.5, -3), { type: 'Logical', x: 12.5, y: -3 }],
    [new PhysicalPosition(-1920, 40), { type: 'Physical', x: -1920, y: 40 }],
    [new LogicalSize(1100, 760), { type: 'Logical', width: 1100, height: 760 }],
    [new PhysicalSize(2560, 1440), { type: 'Physical', width: 2560, height: 1440 }],
  ])('%o serialises as the tagged record native code reads', (value, json) => {
    expect(JSON.parse(JSON.stringify(value))).toEqual(json)
    expect('width' in json ? sizeArg(value as LogicalSize) : positionArg(value as LogicalPosition)).toEqual(json)
  })

  it('converts with the scale factor: logical = physical / scale', () => {
    expect(new PhysicalPosition(300, -150).toLogical(1.5)).toEqual(new LogicalPosition(200, -100))
    expect(new LogicalPosition(200, -100).toPhysical(1.5)).toEqual(new PhysicalPosition(300, -150))
    expect(new PhysicalSize(2880, 1620).toLogical(1.5)).toEqual(new LogicalSize(1920, 1080))
    expect(new LogicalSize(1920, 1080).toPhysical(1.25)).toEqual(new PhysicalSize(2400, 1350))
  })
})

describe('readMonitor', () => {
  const good = {
    name: 'DP-1',
    position: { x: -1920, y: 0 },
    size: { width: 1920, height: 1080 },
    scaleFactor: 1,
    workArea: { position: { x: -1920, y: 0 }, size: { width: 1920, height: 1040 } },
  }

  it('reads a complete record', () => {
    expect(readMonitor(good)).toEqual({
      name: 'DP-1',
      position: new PhysicalPosition(-1920, 0),
      size: new PhysicalSize(1920, 1080),
      scaleFactor: 1,
      workArea: { position: new PhysicalPosition(-1920, 0), size: new PhysicalSize(1920, 1040) },
    })
  })

  it('keeps a monitor without a name', () => {
    expect(readMonitor({ ...good, name: null })?.name).toBeNull()
  })

  it.each([
    ['null', null],
    ['an array', [good]],
    ['a missing position', { ...good, position: undefined }],
    ['a text size', { ...good, size: { width: '1920', height: 1080 } }],
    ['a zero scale', { ...good, scaleFactor: 0 }],
    ['a missing scale', { ...good, scaleFactor: undefined }],
  ])('refuses %s', (_name, value) => {
    expect(readMonitor(value)).toBeNull()
  })
})
