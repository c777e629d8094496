// What grew between two heap snapshots of one page: self sizes summed by node
// type and constructor or name, the largest changes first.
//   node tools/heap_growth.mjs BEFORE.heapsnapshot AFTER.heapsnapshot [COUNT]
import { readFileSync } from 'node:fs'

const [beforePath, afterPath, countText = '12'] = process.argv.slice(2)
if (!afterPath) {
  console.error('usage: node tools/heap_growth.mjs BEFORE.heapsnapshot AFTER.heapsnapshot [COUNT]')
  process.exit(2)
}

/** Self size and count per "type name" of one snapshot. */
function sizesByKind(path) {
  const { snapshot, nodes, strings } = JSON.parse(readFileSync(path, 'utf8'))
  const fields = snapshot.meta.node_fields
  const types = snapshot.meta.node_types[0]
  const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((field) => fields.indexOf(field))
  const kinds = new Map()
  for (let i = 0; i < nodes.length; i += fields.length) {
    const type = types[nodes[i + typeAt]]
    // Strings and code are many small objects of one kind each: their names would split them apart.
    const name = type === 'object' || type === 'closure' || type === 'native' ? strings[nodes[i + nameAt]] : ''
    const key = name ? `${type} ${name.slice(0, 60)}` : type
    const kind = kinds.get(key) ?? { size: 0, count: 0 }
    kind.size += nodes[i + sizeAt]
    kind.count += 1
    kinds.set(key, kind)
  }
  return kinds
}

const before = sizesByKind(beforePath)
const after = sizesByKind(afterPath)
const rows = [...new Set([...before.keys(), ...after.keys()])].map((key) => {
  const a = before.get(key) ?? { size: 0, count: 0 }
  const b = after.get(key) ?? { size: 0, count: 0 }
  return { key, delta: b.size - a.size, count: b.count - a.count }
})
const total = rows.reduce((sum, row) => sum + row.delta, 0)
console.log(`self size ${total >= 0 ? '+' : ''}${(total / 1048576).toFixed(2)} MiB in all; largest changes:`)
for (const row of rows.sort((x, y) => Math.abs(y.delta) - Math.abs(x.delta)).slice(0, Number(countText))) {
  console.log(`${row.delta >= 0 ? '+' : ''}${(row.delta / 1024).toFixed(1)} KiB  ${row.count >= 0 ? '+' : ''}${row.count} x ${row.key}`)
}
