// The part of socket.io-client 2 that the room channel uses (the package ships no types).
declare module 'socket.io-client' {
  export interface ClientSocket {
    readonly id: string
    readonly connected: boolean
    readonly io: { engine?: { transport?: { name?: string } } }
    on(event: string, listener: (...args: any[]) => void): ClientSocket
    once(event: string, listener: (...args: any[]) => void): ClientSocket
    off(event?: string, listener?: (...args: any[]) => void): ClientSocket
    emit(event: string, ...args: unknown[]): ClientSocket
    close(): ClientSocket
    disconnect(): ClientSocket
  }

  export interface ClientOptions {
    path?: string
    transports?: string[]
    upgrade?: boolean
    forceNew?: boolean
    reconnection?: boolean
    timeout?: number
    query?: Record<string, string>
  }

  export default function io(url: string, options?: ClientOptions): ClientSocket
}
