// The login flows as the pages see them: the browser login, the service
// login with the chosen role, the restore from the token cookie and the
// character switch, one copy per window. Who is logged in is
// `../authSession`'s to say.

export {
  AccessTokenMissingError,
  FOREIGN_SERVER_NAME_KEYS,
  LoginAbandonedError,
  buildForeignRoleSelectData,
  configureLoginService,
  createLoginService,
  initLogin,
  loginService,
  pickLoginPlayerFields,
  resolveChannelId,
  restorePendingOverseasRoleSelect,
  useForeignRoleSelectDialog,
  useLogin,
  useLoginSelectDialog,
  type LoginService,
  type LoginServiceDeps,
  type LoginTracking,
} from './loginService'
